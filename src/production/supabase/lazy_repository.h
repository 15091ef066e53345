#pragma once

#include "production/supabase/repository_factory.h"
#include "production/supabase/supabase_initializer.h"

#include <memory>

// A page's hold on one repository, named by its contract and created on first use over the shared
// client:
//   LazyRepository<TenantRepository> m_tenants;
//   if (auto* tenants = m_tenants.get()) ... else show the signed-out state.
// get() gives nothing while the client has not started. shared() gives the same repository to work
// that may outlive the page (a report still loading when its page closes).
template <typename Repository>
class LazyRepository {
public:
    Repository* get() { return shared().get(); }

    std::shared_ptr<Repository> shared()
    {
        if (!SupabaseInitializer::isInitialized())
            return nullptr;
        if (!m_repository)
            m_repository = makeRepository<Repository>(SupabaseInitializer::client());
        return m_repository;
    }

private:
    std::shared_ptr<Repository> m_repository;
};
