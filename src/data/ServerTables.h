#pragma once

#include <QString>
#include <QStringList>
#include <memory>

// The schema of the three tables on the server that a service file names: whether they
// are there, making them, and what a workstation's role needs on them.
class ServerTables {
public:
    // Connects; throws EDatabaseError when the server cannot be reached or refuses.
    explicit ServerTables(const QString &serviceFile);
    ~ServerTables();
    ServerTables(const ServerTables &) = delete;
    ServerTables &operator=(const ServerTables &) = delete;

    // The server as its messages name it: host, port and database.
    QString Server() const;
    // The schema the tables are in: the first of the connection's search path.
    QString Schema();
    // Those of the three tables and the write counter that the schema holds already.
    QStringList Existing();
    // The schema (when missing), the write counter and the three tables, empty, in one
    // transaction: on failure nothing is made.
    void Create();
    // What the workstation role `role` needs: read and write rows, nothing more.
    QStringList Grants(const QString &role);

private:
    struct State;
    std::unique_ptr<State> state_;
};
