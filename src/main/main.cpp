// The program's entry point. The engine cannot start a game yet: it says so and exits cleanly.

#include <cstdio>

int main(int, char**)
{
    std::printf("qdv: the engine has nothing to load yet (no game data or engine loop is built); exiting.\n");
    return 0;
}
