#pragma once
// Counts the calls of fsync and strerror, telling those made on the thread that watches
// (the one that runs the frames in a test) from those made on any other (the writer
// thread). The frame's thread must never wait for a disk, and strerror, whose text may
// sit in one buffer for the whole process, must not be called where another thread may
// call it too. The test program's own fsync and strerror stand in front of the C
// library's and hand every call on to it; they only count while a watch is alive.

class CallWatch {
  public:
    // Starts counting; the thread that makes the watch is "here". One watch at a time.
    CallWatch();
    ~CallWatch();
    CallWatch(const CallWatch&) = delete;
    CallWatch& operator=(const CallWatch&) = delete;

    int FsyncsHere() const;
    int FsyncsElsewhere() const;
    int StrerrorsHere() const;
    int StrerrorsElsewhere() const;
};
