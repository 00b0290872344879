CREATE TABLE Setup ( ID TEXT PRIMARY KEY, SetupText TEXT );
CREATE TABLE Courtesy ( ID TEXT PRIMARY KEY, CourtesyText TEXT );
CREATE TABLE MovieClipB ( ID TEXT PRIMARY KEY, SetupID TEXT, CustomSetupText TEXT, SourceID TEXT, StudioCourtesy TEXT, CustomCourtesy TEXT, Choice0 TEXT, Choice1 TEXT, Choice2 TEXT, Choice3 TEXT, Choice4 TEXT, Choice5 TEXT, Choice6 TEXT, Choice7 TEXT, Question TEXT, MovieTitle TEXT, Year INTEGER, Genres INTEGER );
INSERT INTO MovieClipB VALUES ( 'MCB_A_01', '', 'Custom', NULL, '', '', 'R', 'A', 'B', 'C', '', '', '', '', 'Q', 'T', 1975, 128 );
CREATE TABLE Sequentials ( ID TEXT PRIMARY KEY, SetupID TEXT, CustomSetupText TEXT, SourceID TEXT, Item0 TEXT, Year0 INTEGER, Item1 TEXT, Year1 INTEGER, Item2 TEXT, Year2 INTEGER, Item3 TEXT, Year3 INTEGER, Genres INTEGER );
INSERT INTO Sequentials VALUES ( 'SEQ_1', '', '', NULL, 'a', 1990, 'b', 1985, 'c', 1990, 'd', 1970, 0 );
