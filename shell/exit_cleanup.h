#pragma once

class WinVideoRecordHelper;

// The export that the exit path stops; the editor view sets it and clears it when destroyed.
void setExitExport(WinVideoRecordHelper* output);
// Abandons a running export and waits for its worker (a movie or animation being encoded is not
// put in place), removes the temporary frames and their folder and stops the update worker.
// Safe to run more than once.
void runExitCleanup();
// Registers runExitCleanup with atexit (once): the export worker may still read the frame list
// while the process's static objects are destroyed.
void registerExitCleanup();
