#pragma once

#include "auth_service.h"
#include "http.h"
#include "jwt_codec.h"
#include "mailbox.h"
#include "pg_connection_pool.h"
#include "request_identity.h"
#include "rest_service.h"
#include "schema_catalog.h"
#include "service_options.h"

#include <memory>

namespace ulmora::backend {

// The whole local service on one loopback port: auth, data interface, mailbox.
class BackendHttpServer {
public:
    // `mailboxToken` opens /local/v1/mail; when empty, the mailbox stays shut.
    BackendHttpServer(ServiceOptions options, std::string jwtSecret, std::string mailboxToken);
    ~BackendHttpServer();

    // Binds 127.0.0.1 (port 0: any free port) and returns the port.
    int bind();
    void serve(); // blocks until stop()
    void stop();

private:
    class Server;
    void readMail(const httplib::Request& req, httplib::Response& res);
    static void confirmedPage(const httplib::Request& req, httplib::Response& res);

    ServiceOptions m_options;
    JwtCodec m_codec;
    std::string m_mailboxToken;
    PgConnectionPool m_pool;
    SchemaCatalog m_catalog;
    RequestAuthenticator m_authenticator;
    Mailbox m_mailbox;
    RestService m_rest;
    AuthService m_auth;
    std::unique_ptr<Server> m_server;
};

} // namespace ulmora::backend
