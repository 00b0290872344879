CREATE TABLE Setup ( ID TEXT PRIMARY KEY, SetupText TEXT );
CREATE TABLE Courtesy ( ID TEXT PRIMARY KEY, CourtesyText TEXT );
INSERT INTO Setup VALUES ( 'SET_TRIVIA', 'Movie trivia' );
CREATE TABLE TriviaQuestion1 ( ID TEXT PRIMARY KEY, SetupID TEXT, CustomSetupText TEXT, SourceID TEXT, Choice0 TEXT, Choice1 TEXT, Choice2 TEXT, Choice3 TEXT, Choice4 TEXT, Choice5 TEXT, Choice6 TEXT, Choice7 TEXT, Question TEXT, FirstYear INTEGER, LastYear INTEGER, Genres INTEGER );
INSERT INTO TriviaQuestion1 VALUES ( 'TQ1_001', 'SET_TRIVIA', '', NULL, 'R', 'A', 'B', 'C', '', '', '', '', 'Q?', 1948, 1962, 4096 );
INSERT INTO TriviaQuestion1 VALUES ( 'TQ1_002', 'SET_TRIVIA', '', NULL, 'R', 'A', '', '', '', '', '', '', 'Q?', 1990, 1990, 16 );
