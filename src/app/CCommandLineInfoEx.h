#pragma once
// CCommandLineInfoEx, the command-line parser: the shell command is preset to "nothing", so a
// file name on the command line opens nothing; the switch "xpr" (any case) sets a flag of its
// own that nothing reads. The command line has no other effect on the game.

class CCommandLineInfoEx {
public:
    enum ShellCommand {
        FileNew,
        FileOpen,
        FileNothing,
    };

    void Parse(int argc, const char* const* argv);

    ShellCommand m_nShellCommand = FileNothing;
    bool m_bXpr = false;
};
