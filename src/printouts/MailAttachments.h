#pragma once

#include <QString>

// E-mail attachments are private temporary files of the program: rendered into the data
// folder's scratch folder for mail (mode 0700), each file readable by its owner alone
// (0600). The mail service removes only files made here, so a PDF the user saved, even
// one of the same name in the data folder, is never touched.

// The scratch folder of attachments inside the data folder, ending with "/"; created for
// the owner alone when missing. Empty when the data folder is empty.
QString mailAttachmentFolder(const QString &dataFolder);

// A new empty file (0600) named fileName in a folder of its own (0700) inside the scratch
// folder, so the receiver sees the document's own name and two attachments of one name
// never share a file. Its full path; empty when it cannot be made (why in *error).
QString createMailAttachmentFile(const QString &dataFolder, const QString &fileName,
                                 QString *error = nullptr);

// The merged file of a batch: fileName directly in the scratch folder, made anew (0600)
// in place of an earlier one. Its full path; empty when it cannot be made.
QString createMailBatchFile(const QString &dataFolder, const QString &fileName,
                            QString *error = nullptr);

// Where createMailBatchFile puts fileName (nothing is created but the scratch folder).
QString mailBatchFilePath(const QString &dataFolder, const QString &fileName);

// True when the path names a file made by one of the two functions above in this run and
// not yet removed.
bool isMailAttachmentFile(const QString &path);

// Removes a file made by one of the two functions above, with the folder made for it; any
// other path is left as it is. True when a file of ours was removed.
bool removeMailAttachmentFile(const QString &path);
