#pragma once

#include "production/supabase/supabase_initializer.h"

#include <memory>

// A page test's own repository over the process's shared client, made on first use: the test
// object is made before its initTestCase starts that client.
//   SharedClientRepository<SupabaseUtilityConfigRepository> m_configs;
//   awaitTask(m_configs->createConfig(...));
template <typename Repository>
class SharedClientRepository {
public:
    Repository& operator*() { return get(); }
    Repository* operator->() { return &get(); }

private:
    Repository& get()
    {
        if (!m_repository)
            m_repository = std::make_unique<Repository>(SupabaseInitializer::client());
        return *m_repository;
    }

    std::unique_ptr<Repository> m_repository;
};
