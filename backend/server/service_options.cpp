/*
 * Turns the command line into a ServiceOptions and words the usage text. parse() starts from the
 * struct's own defaults, lets each flag overwrite or extend its field, and checks the required
 * values once all arguments are read. Input it does not accept ends in a std::invalid_argument
 * whose message names the flag, so no half-filled options reach the caller. usage() prints
 * defaults from the same struct, but the flag names stand separately in both methods, so a new
 * flag has to be added to each.
 */
#include "service_options.h"

#include <stdexcept>

namespace ulmora::backend {

namespace {

// Accepts a value only if the whole of it is a number. std::stoi stops at the first character it
// can't use, so for "30s" it returns 30 with `used` at 2, and the comparison with the size of 3
// refuses it. An empty value or one too large for int makes std::stoi throw, which is turned into
// a message that names the flag.
int toInt(const std::string& flag, const std::string& value, int minimum)
{
    std::size_t used = 0;
    int result = 0;
    try {
        result = std::stoi(value, &used);
    } catch (const std::exception&) {
        throw std::invalid_argument(flag + " needs a number");
    }
    if (used != value.size() || result < minimum)
        throw std::invalid_argument(flag + " needs a number of at least " + std::to_string(minimum));
    return result;
}

} // namespace

std::string ServiceOptions::usage()
{
    // A default-constructed object supplies the bracketed numbers, so a changed default in the
    // struct shows up in the text by itself.
    const ServiceOptions defaults;
    // Takes `auto` because the limits are not all of one type: maxBodyBytes is a std::size_t, and
    // others are filled from an int. A value of 30 becomes "[30]".
    const auto number = [](auto value) { return "[" + std::to_string(value) + "]"; };
    // Neighbouring literals are joined before any + applies, and number() returns a std::string,
    // so each + has a string object on one side. Two literals with a + between them would not
    // compile.
    return "usage: ulmora-backend --db CONNINFO --jwt-secret-file FILE --publishable-key KEY\n"
           "         [--port N (0: any free port)] [--mail-dir DIR] [--mailbox-token-file FILE]\n"
           "         [--auto-confirm] [--allow-redirect URL-PREFIX]... [--access-token-lifetime SECONDS]\n"
           "         [--jwt-issuer ISSUER] [--refresh-token-reuse-interval SECONDS]\n"
           "         [--email-rate-limit SECONDS] [--max-rows N (0: no cap)] [--pool-size N]\n"
           "         [--http-threads N] [--max-connections N] [--max-body-bytes N]\n"
           "         [--connections-per-address N] [--request-timeout SECONDS]\n"
           "         [--sign-in-rate-limit N] [--sign-up-rate-limit N] [--recovery-rate-limit N]\n"
           "         [--verification-rate-limit N] [--rate-limit-window SECONDS]\n"
           "\n"
           "  --jwt-issuer ISSUER             the iss of the tokens made and accepted\n"
           "                                  [http://127.0.0.1:PORT/auth/v1]; a token of another iss, or\n"
           "                                  of an aud other than authenticated, is refused\n"
           "  --refresh-token-reuse-interval SECONDS\n"
           "                                  a used refresh token answers with its session's current\n"
           "                                  one within this " +
           number(defaults.refreshTokenReuseIntervalSeconds) +
           " (the current one's parent at any\n"
           "                                  time); any other reuse ends the session\n"
           "Limits (defaults in brackets):\n"
           "  --max-body-bytes N              a request body as sent, after the head " +
           number(defaults.maxBodyBytes) +
           "; more: 413\n"
           "  --request-timeout SECONDS       a request's head and body arrive within this " +
           number(defaults.requestTimeoutSeconds) +
           "; else 408\n"
           "  --connections-per-address N     open connections from one client address " +
           number(defaults.connectionsPerAddress) +
           "; more: 429\n"
           "  --max-connections N             connections served at once " +
           number(defaults.maxConnections) +
           "; more wait\n"
           "  --sign-in-rate-limit N          password sign-ins " +
           number(defaults.signInRateLimit) +
           "\n"
           "  --sign-up-rate-limit N          sign-ups " +
           number(defaults.signUpRateLimit) +
           "\n"
           "  --recovery-rate-limit N         recovery codes asked for " +
           number(defaults.recoveryRateLimit) +
           "\n"
           "  --verification-rate-limit N     recovery codes and confirmation links checked " +
           number(defaults.verificationRateLimit) +
           "\n"
           "  --rate-limit-window SECONDS     " +
           number(defaults.rateLimitWindowSeconds) +
           ": each rate limit is a bucket of N requests per client\n"
           "                                  address and one per e-mail address, filled again over the\n"
           "                                  window; more: 429 over_request_rate_limit\n"
           "  --email-rate-limit SECONDS      one e-mail per address within this " +
           number(defaults.emailRateLimitSeconds) +
           "; more: 429\n"
           "                                  over_email_send_rate_limit\n";
}

ServiceOptions ServiceOptions::parse(int argc, char** argv)
{
    ServiceOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        // Captures `i` by reference and moves it onto the value, so the loop's own ++i then steps
        // to the next flag. With `--port 8080 --auto-confirm`, value() takes `i` from 1 to 2 and
        // the loop goes on at 3. Call it exactly once in a branch whose flag has a value, and not
        // at all in one like --auto-confirm. The next word is taken whatever it looks like:
        // `--port -1` reaches toInt() and fails there for being below 0.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                throw std::invalid_argument(flag + " needs a value");
            return argv[++i];
        };
        // The last argument of toInt() is the lowest number accepted. It is 0 for --port and
        // --max-rows, where usage() gives zero a meaning of its own, and for the two settings that
        // are lengths of time which may be nothing. For --max-body-bytes the minimum of 1024 is
        // checked before the cast to std::size_t, so a negative number can't turn into a huge one.
        // A repeated flag overwrites its earlier value, except --allow-redirect, which adds to the
        // list.
        if (flag == "--port")
            options.port = toInt(flag, value(), 0);
        else if (flag == "--db")
            options.databaseConnection = value();
        else if (flag == "--jwt-secret-file")
            options.jwtSecretFile = value();
        else if (flag == "--publishable-key")
            options.publishableKey = value();
        else if (flag == "--mail-dir")
            options.mailDirectory = value();
        else if (flag == "--mailbox-token-file")
            options.mailboxTokenFile = value();
        else if (flag == "--allow-redirect")
            options.redirectAllowList.push_back(value());
        else if (flag == "--auto-confirm")
            options.autoConfirm = true;
        else if (flag == "--access-token-lifetime")
            options.accessTokenLifetimeSeconds = toInt(flag, value(), 1);
        else if (flag == "--refresh-token-reuse-interval")
            options.refreshTokenReuseIntervalSeconds = toInt(flag, value(), 0);
        else if (flag == "--email-rate-limit")
            options.emailRateLimitSeconds = toInt(flag, value(), 0);
        else if (flag == "--max-rows")
            options.maxRows = toInt(flag, value(), 0);
        else if (flag == "--pool-size")
            options.poolSize = toInt(flag, value(), 1);
        else if (flag == "--http-threads")
            options.httpThreads = toInt(flag, value(), 2);
        else if (flag == "--max-connections")
            options.maxConnections = toInt(flag, value(), 2);
        else if (flag == "--connections-per-address")
            options.connectionsPerAddress = toInt(flag, value(), 1);
        else if (flag == "--request-timeout")
            options.requestTimeoutSeconds = toInt(flag, value(), 1);
        else if (flag == "--sign-in-rate-limit")
            options.signInRateLimit = toInt(flag, value(), 1);
        else if (flag == "--sign-up-rate-limit")
            options.signUpRateLimit = toInt(flag, value(), 1);
        else if (flag == "--recovery-rate-limit")
            options.recoveryRateLimit = toInt(flag, value(), 1);
        else if (flag == "--verification-rate-limit")
            options.verificationRateLimit = toInt(flag, value(), 1);
        else if (flag == "--rate-limit-window")
            options.rateLimitWindowSeconds = toInt(flag, value(), 1);
        else if (flag == "--jwt-issuer")
            options.jwtIssuer = value();
        else if (flag == "--max-body-bytes")
            options.maxBodyBytes = static_cast<std::size_t>(toInt(flag, value(), 1024));
        else
            throw std::invalid_argument("unknown flag " + flag);
    }
    // Checked after the loop because flags may come in any order. An empty value, as in `--db ""`,
    // counts as not given, and the first one lacking decides the message.
    if (options.databaseConnection.empty())
        throw std::invalid_argument("--db is required");
    // Only the path is checked here; parse() does not open the file.
    if (options.jwtSecretFile.empty())
        throw std::invalid_argument("--jwt-secret-file is required");
    if (options.publishableKey.empty())
        throw std::invalid_argument("--publishable-key is required");
    return options;
}

} // namespace ulmora::backend
