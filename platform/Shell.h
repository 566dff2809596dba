// Program launch, task activation and the wait for a task.
//
// No shell is involved. The command line is split at its first blank: the text
// before it names the program, the text after it (the tail, possibly empty) is
// handed to the program as its one argument, in Windows-1252 bytes, exactly as
// composed; an empty tail gives no argument. A program name without a '/' is
// searched in the application's own directory, the current directory, then
// PATH. A backslash in the program name is taken as '/'.
#pragma once

#include <QString>

enum WindowStyle : int { vbHide = 0, vbNormalFocus = 1 };

// Starts the program and returns its process id at once. vbHide: standard
// input, output and error go to /dev/null. Any other style: they are inherited,
// and the task is detached so that it never lingers as a zombie of ours.
// Errors: 53 program not found or not startable (an empty command line too),
// 5 a bad window style or a command line holding a zero character.
long Shell(const QString& commandLine, int windowStyle);
// The same with the program named apart and the tail given as the bytes the
// program is to receive, for a tail that mixes file names (in the file
// system's encoding) with text in Windows-1252. A workingDirectory that is not
// empty becomes the program's current directory; the program itself is still
// searched from ours. Error 76 when that directory cannot be entered.
long Shell(const QString& programName, const QByteArray& tail, int windowStyle,
           const QString& workingDirectory = QString());

// Brings a task's window to the front. Our tasks have none to show, so this
// only checks the task: error 5 when no such task is running.
void AppActivate(long taskId);

// Waits until the task has ended, keeping the application's windows painted
// (events other than user input are processed meanwhile), and returns its
// exit status: -1 when it was killed by a signal, when the status is not ours
// to know (a detached task), or when no such task of ours exists.
int WaitForTask(long taskId);
