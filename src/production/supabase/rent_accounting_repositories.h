#pragma once

#include "production/rent_accounting/rent_accounting_loader.h"
#include "production/repositories/property_repository.h"

#include <memory>

// A page's hold on the seven repositories the rent accounting reads through (property, unit,
// tenant, tenancy, rent charge, payment allocation, payment), each made on first use over the shared client
// and kept for the page's life.
class RentAccountingRepositories {
public:
    RentAccountingRepositories();
    ~RentAccountingRepositories();

    // A new loader over the kept repositories; nothing while the back-end client has not started.
    // The loader keeps the repositories alive for as long as it lives, so a load still running when
    // its page is gone reads through repositories that still exist.
    std::shared_ptr<RentAccountingLoader> loader();

    // The kept property repository; a share of all seven, so a call still running when its page has
    // gone finds it there. Nothing while the back-end client has not started.
    std::shared_ptr<PropertyRepository> properties();

private:
    struct Repositories;
    std::shared_ptr<Repositories> m_repositories;
};
