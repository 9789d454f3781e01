#pragma once
// The real app binary as a separate process, started as a user or a script starts it.

#include <sys/types.h>

#include <string>
#include <vector>

// Starts the app with these arguments (the program name is added); the child's pid, or -1.
pid_t StartApp(std::vector<std::string> args);
// Waits for a started app to end: its exit status, or -1 if it did not exit by itself (it
// was killed, or never started).
int WaitApp(pid_t pid);
// Runs the app to its end: its exit status, or -1.
int RunApp(std::vector<std::string> args);
