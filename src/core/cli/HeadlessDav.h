#pragma once

#include "core/carddav/SyncOutcome.h"

#include <QString>
#include <QUrl>

class Workspace;

// The server side of the headless mode: an address book as an input, and
// the upload of the listed contacts.
namespace HeadlessDav {

// An INPUT that names a server address book rather than a file.
bool IsAddress(const QString &input);

// The address as shown: without user name or password.
QString Shown(const QUrl &url);

// The first line of the password file, without its line end. An error text
// (English, for the command line) when it cannot be read or when others may
// read or write it (a regular file whose mode has any of 0077 set).
QString ReadPasswordFile(const QString &path, QString &password);

// Why the address cannot be used from the command line (a password in it,
// a scheme that is not http or https), or an empty text.
QString AddressProblem(const QUrl &url);

// Imports the address book at `url` (a collection, or a server where
// discovery finds exactly one) into the active book, adding its report to
// ws.ImportReport. Returns the error text, or an empty one.
QString Import(Workspace &ws, const QUrl &url, const QString &password, SyncOutcome &outcome);

// Writes the listed contacts to the collection at `url` by UID. Returns the
// error text that stopped it, or an empty one (failed items are counted in
// `outcome`).
QString Upload(Workspace &ws, const QUrl &url, const QString &password, SyncOutcome &outcome);

} // namespace HeadlessDav
