// The server's client library, loaded on first use. The program links no libpq: a data
// directory of table files then starts without loading it and the fifteen or so
// libraries it brings (TLS, Kerberos, LDAP), which cost start-up time and memory on
// every workstation. Each function below forwards to the library's own.
#include <dlfcn.h>
#include <libpq-fe.h>

namespace {
void *Library() {
    static void *const handle = dlopen("libpq.so.5", RTLD_NOW | RTLD_LOCAL);
    return handle;
}

template <typename Function> Function *Find(const char *name) {
    void *library = Library();
    return library != nullptr ? reinterpret_cast<Function *>(dlsym(library, name)) : nullptr;
}

#define RENSHI_FORWARD(name) static auto *const real = Find<decltype(::name)>(#name)

char kNotLoaded[] = "无法加载数据库客户端库 libpq.so.5\n";
} // namespace

extern "C" {

PGconn *PQconnectdbParams(const char *const *keywords, const char *const *values,
                          int expand_dbname) {
    RENSHI_FORWARD(PQconnectdbParams);
    return real != nullptr ? real(keywords, values, expand_dbname) : nullptr;
}

void PQfinish(PGconn *conn) {
    RENSHI_FORWARD(PQfinish);
    if (real != nullptr && conn != nullptr)
        real(conn);
}

ConnStatusType PQstatus(const PGconn *conn) {
    RENSHI_FORWARD(PQstatus);
    return real != nullptr && conn != nullptr ? real(conn) : CONNECTION_BAD;
}

char *PQerrorMessage(const PGconn *conn) {
    RENSHI_FORWARD(PQerrorMessage);
    return real != nullptr && conn != nullptr ? real(conn) : kNotLoaded;
}

PGTransactionStatusType PQtransactionStatus(const PGconn *conn) {
    RENSHI_FORWARD(PQtransactionStatus);
    return real != nullptr && conn != nullptr ? real(conn) : PQTRANS_UNKNOWN;
}

char *PQuser(const PGconn *conn) {
    RENSHI_FORWARD(PQuser);
    return real(conn);
}

char *PQhost(const PGconn *conn) {
    RENSHI_FORWARD(PQhost);
    return real(conn);
}

char *PQport(const PGconn *conn) {
    RENSHI_FORWARD(PQport);
    return real(conn);
}

char *PQdb(const PGconn *conn) {
    RENSHI_FORWARD(PQdb);
    return real(conn);
}

int PQconsumeInput(PGconn *conn) {
    RENSHI_FORWARD(PQconsumeInput);
    return real(conn);
}

PQconninfoOption *PQconninfo(PGconn *conn) {
    RENSHI_FORWARD(PQconninfo);
    return real(conn);
}

void PQconninfoFree(PQconninfoOption *connOptions) {
    RENSHI_FORWARD(PQconninfoFree);
    if (real != nullptr)
        real(connOptions);
}

PGresult *PQexec(PGconn *conn, const char *query) {
    RENSHI_FORWARD(PQexec);
    return real(conn, query);
}

PGresult *PQexecParams(PGconn *conn, const char *command, int nParams, const Oid *paramTypes,
                       const char *const *paramValues, const int *paramLengths,
                       const int *paramFormats, int resultFormat) {
    RENSHI_FORWARD(PQexecParams);
    return real(conn, command, nParams, paramTypes, paramValues, paramLengths, paramFormats,
                resultFormat);
}

void PQclear(PGresult *res) {
    RENSHI_FORWARD(PQclear);
    if (real != nullptr)
        real(res);
}

ExecStatusType PQresultStatus(const PGresult *res) {
    RENSHI_FORWARD(PQresultStatus);
    return real != nullptr ? real(res) : PGRES_FATAL_ERROR;
}

char *PQresultErrorField(const PGresult *res, int fieldcode) {
    RENSHI_FORWARD(PQresultErrorField);
    return real != nullptr ? real(res, fieldcode) : nullptr;
}

int PQntuples(const PGresult *res) {
    RENSHI_FORWARD(PQntuples);
    return real(res);
}

int PQnfields(const PGresult *res) {
    RENSHI_FORWARD(PQnfields);
    return real(res);
}

char *PQgetvalue(const PGresult *res, int tup_num, int field_num) {
    RENSHI_FORWARD(PQgetvalue);
    return real(res, tup_num, field_num);
}

int PQgetlength(const PGresult *res, int tup_num, int field_num) {
    RENSHI_FORWARD(PQgetlength);
    return real(res, tup_num, field_num);
}

int PQgetisnull(const PGresult *res, int tup_num, int field_num) {
    RENSHI_FORWARD(PQgetisnull);
    return real(res, tup_num, field_num);
}

char *PQcmdTuples(PGresult *res) {
    RENSHI_FORWARD(PQcmdTuples);
    return real(res);
}

char *PQencryptPasswordConn(PGconn *conn, const char *passwd, const char *user,
                            const char *algorithm) {
    RENSHI_FORWARD(PQencryptPasswordConn);
    return real != nullptr ? real(conn, passwd, user, algorithm) : nullptr;
}

void PQfreemem(void *ptr) {
    RENSHI_FORWARD(PQfreemem);
    if (real != nullptr)
        real(ptr);
}

} // extern "C"
