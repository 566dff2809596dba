// The file-system object: copying and deleting single files, failures raised
// as the numbered run-time errors the editor expects.
#pragma once

#include <QString>

class FileSystemObject {
public:
    // Copies one file. The destination is replaced as a whole: the copy is
    // written beside it and renamed over it, so a symbolic link at the
    // destination is replaced, never written through, and a failed copy leaves
    // the old destination as it was. The copy keeps the source's permissions
    // (its read-only mark).
    // Errors: 53 source missing or not a file, 76 a directory of either path
    // missing, 58 destination exists and !overwrite, 70 permission denied (also
    // a read-only destination file, or a directory at the destination).
    void CopyFile(const QString& source, const QString& destination, bool overwrite = true);

    // Deletes one file (a symbolic link itself, not its target). Without force a
    // read-only file (no write permission for its owner) is refused with 70 and
    // kept. Errors: 53 missing or not a file, 76 directory missing, 70 denied.
    void DeleteFile(const QString& path, bool force = false);
};
