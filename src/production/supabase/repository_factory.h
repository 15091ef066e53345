#pragma once

#include <memory>
#include <typeinfo>

class SupabaseClient;

namespace repository_factory_detail {
// A new repository implementing `contract`, as a pointer to that contract, which the caller owns.
void* make(const std::type_info& contract, SupabaseClient& client);
} // namespace repository_factory_detail

// The back end's implementation of the repository contract `Repository` over `client`, which must
// outlive it. Which class implements a contract is known in one place, the list of
// repository_factory.cpp: callers name only the contract, so that what they include is the
// contract's header.
template <typename Repository>
std::unique_ptr<Repository> makeRepository(SupabaseClient& client)
{
    return std::unique_ptr<Repository>(
        static_cast<Repository*>(repository_factory_detail::make(typeid(Repository), client)));
}
