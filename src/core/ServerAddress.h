#pragma once

#include "core/Result.h"

#include <QSqlDatabase>
#include <QString>

// Where a server book lives: a PostgreSQL address written as a URL,
// "postgresql://usuario[:senha]@host[:porta]/banco[?host=/pasta/do/socket]".
// The password is whatever the URL carries, or what the user typed at
// start-up; the program never writes it anywhere.
struct ServerAddress
{
    QString host; // a name, an address or the folder of a Unix socket
    int port = -1;
    QString user;
    QString password;
    QString database;

    // Reads a URL; a failure names what is wrong with it.
    static Result<ServerAddress> parse(const QString& url);
    // Whether a text is meant as a server address rather than a file.
    static bool looksLikeUrl(const QString& text);

    // The URL without the password: what messages and settings show.
    QString display() const;
    // The URL with the password: only ever kept in memory.
    QString url() const;

    // The connection settings of a QPSQL connection: the address, and
    // timeouts so that a server that does not answer is told within seconds
    // instead of freezing the window.
    void applyTo(QSqlDatabase& db) const;

private:
    QString compose(bool withPassword) const;
};

// The connection file of a data folder: "livro-caixa.ini" with
// "[servidor] url=postgresql://…". A data folder without it keeps its book
// in the file bd.mdb.
namespace ConnectionFile {

QString path(const QString& dataDir);
// The URL the file names; empty when there is no file or no URL in it.
QString serverUrl(const QString& dataDir);

} // namespace ConnectionFile
