#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

// A benchmark's own throw-away local back end, started by the test fixture (the target defines
// ULMORA_BACKEND_FIXTURE, ULMORA_BACKEND_BINARY and ULMORA_BENCH_ENV_FILE) and stopped with this object.
// A back end that did not start is reported on standard error.
class BenchBackend {
public:
    BenchBackend()
    {
        m_started = std::system((m_fixture + " start" + m_arguments + " >/dev/null").c_str()) == 0;
        if (!m_started)
            std::fprintf(stderr, "could not start the local back end\n");
        std::ifstream in(ULMORA_BENCH_ENV_FILE);
        std::string line;
        while (std::getline(in, line)) {
            const auto eq = line.find('=');
            if (eq != std::string::npos)
                m_settings[line.substr(0, eq)] = line.substr(eq + 1);
        }
    }
    ~BenchBackend()
    {
        if (m_started)
            std::system((m_fixture + " stop" + m_arguments).c_str());
    }
    BenchBackend(const BenchBackend&) = delete;
    BenchBackend& operator=(const BenchBackend&) = delete;

    bool started() const { return m_started; }
    // The settings of the fixture's file (SUPABASE_URL, DATABASE_URL, ...).
    std::map<std::string, std::string> settings() const { return m_settings; }

private:
    const std::string m_fixture = std::string("bash ") + ULMORA_BACKEND_FIXTURE;
    const std::string m_arguments = std::string(" ") + ULMORA_BACKEND_BINARY + " " + ULMORA_BENCH_ENV_FILE;
    bool m_started = false;
    std::map<std::string, std::string> m_settings;
};
