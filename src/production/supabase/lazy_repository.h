#pragma once

#include "production/supabase/supabase_initializer.h"

#include <memory>

// A page's hold on one repository, created on first use over the shared client:
//   LazyRepository<SupabaseTenantRepository> m_tenants;
//   if (auto* tenants = m_tenants.get()) ... else show the signed-out state.
// get() gives nothing while the client has not started.
template <typename Repository>
class LazyRepository {
public:
    Repository* get()
    {
        if (!SupabaseInitializer::isInitialized())
            return nullptr;
        if (!m_repository)
            m_repository = std::make_unique<Repository>(SupabaseInitializer::client());
        return m_repository.get();
    }

private:
    std::unique_ptr<Repository> m_repository;
};
