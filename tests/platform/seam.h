// A scripted answerer for the dialog seam: records every request and gives the
// queued answers in order (a default answer once the queue is empty).
#pragma once

#include "dialogs.h"

#include <deque>
#include <vector>

class ScriptedDialogs {
public:
    ScriptedDialogs() {
        SetDialogAnswerer([this](const DialogRequest& r) {
            asked.push_back(r);
            if (answers.empty()) return DialogAnswer{};
            DialogAnswer a = answers.front();
            answers.pop_front();
            return a;
        });
    }
    ~ScriptedDialogs() { SetDialogAnswerer({}); }
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    void chooseFile(const QString& path) {
        DialogAnswer a;
        a.fileName = path;
        answers.push_back(a);
    }
    void cancelFile() { chooseFile(QString()); }
    void printTo(const QString& pdf) {
        DialogAnswer a;
        a.printToFile = pdf;
        answers.push_back(a);
    }
    void cancelPrinter() {
        DialogAnswer a;
        a.cancelled = true;
        answers.push_back(a);
    }

    std::vector<DialogRequest> asked;
    std::deque<DialogAnswer> answers;
};
