#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

// The schema of the three tables on the server that a service file names: whether they
// are there, and making them so that the workstations' role can do nothing but call the
// functions that serve them. Both Create and Upgrade run as a superuser (they make
// PL/Python functions) and in one transaction: on any failure nothing is made, and the
// exception's message says why (a missing role or server package named).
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
    // The schema of the functions the workstations call: Schema() + "_api".
    QString ApiSchema();
    // Those of the three tables and the write counter that the schema holds already.
    QStringList Existing();
    // Whether ApiSchema() is there.
    bool HasApi();
    // The schema (when missing), the write counter, the three tables and the journal, empty,
    // and the sessions, settings and functions, all owned by `ownerRole` (made NOLOGIN when
    // missing); `workstationRole`, which must exist, may only call the functions (which
    // write the journal themselves and let only maintenance read it).
    void Create(const QString &workstationRole, const QString &ownerRole);
    // What Upgrade did.
    struct Upgraded {
        bool functionsMade = false;   // the tables were an earlier server-init's, read directly
        bool functionsRemade = false; // the functions were an earlier version's
        QStringList columnsAdded;     // the account state's columns the personnel table lacked
        qint64 mustChange = 0;        // operators with a password now asked to choose a new one
        bool journalAdded = false;    // the journal "日志" was made, owned as the tables are
    };
    // Turns tables made by an earlier server-init, which the workstations' role read and
    // wrote directly, into those Create makes: the tables and all else in the schema
    // handed to `ownerRole`, every other role's privilege on them revoked, the functions
    // made and granted, and the settings marking the stored hashes as once readable; every
    // operator with a password must then choose a new one. On a server with the functions
    // already, the functions an earlier version made are made anew as this version has
    // them (owned and granted as before), and the account state's columns the personnel
    // table lacks are added (where the settings say the hashes were once readable and
    // "须改口令" is among them, the operators with a password are asked for a new one);
    // either way the journal is made where there is none. One with this version's
    // functions that lacks none of these is refused. Either way in one transaction.
    Upgraded Upgrade(const QString &workstationRole, const QString &ownerRole);
    // A login role `role` for one workstation, a member of the role the functions are
    // granted to (the one Create or Upgrade was given), so that each desk has backends of
    // its own that no other desk sees or signals; its password, when given, is sent as the
    // server's verifier, never in the clear. Refuses a role that exists, a server without
    // the functions, and a member that could create anything. Returns the group's name.
    QString AddDesk(const QString &role, const std::optional<QByteArray> &password);

private:
    struct State;
    std::unique_ptr<State> state_;
};
