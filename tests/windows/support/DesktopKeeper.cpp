// Keeps Wine's desktop open for a whole test run.
//
// Under Wine the desktop is a process of its own (explorer.exe), started by
// the first program that makes a window and ended a second after the last
// one goes. Started by a test program, it inherits that program's output,
// and CTest then waits for the desktop to end before it counts the test as
// done: with tests overlapping, that can take minutes. Holding one window of
// our own from before the first test to the end of the run means no test
// program ever starts the desktop. On Windows the desktop always exists.
//
// Prints "ready" once its window exists; runs until the Wine server ends.

#include <windows.h>

#include <cstdio>

int main()
{
    const auto window = CreateWindowExW (0, L"STATIC", L"desktop keeper", 0, 0, 0, 0, 0,
                                         nullptr, nullptr, GetModuleHandleW (nullptr), nullptr);

    if (window == nullptr)
    {
        std::fprintf (stderr, "no window: error %lu\n", GetLastError());
        return 1;
    }

    std::printf ("ready\n");
    std::fflush (stdout);

    MSG message;

    while (GetMessageW (&message, nullptr, 0, 0) > 0)
        DispatchMessageW (&message);

    return 0;
}
