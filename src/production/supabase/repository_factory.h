#pragma once

#include <memory>

class SupabaseClient;

class AuthRepository;
class BackupRepository;
class CurrentMemberRepository;
class LateFeeRepository;
class OtherChargeRepository;
class PaymentAllocationRepository;
class PaymentReceiptSnapshotRepository;
class PaymentRepository;
class PropertyRepository;
class RentChargeRepository;
class SecurityDepositRepository;
class TenancyRepository;
class TenancySettlementRepository;
class TenantCreditRepository;
class TenantRepository;
class UnitRepository;
class UtilityChargeRepository;
class UtilityConfigRepository;
class WorkspaceRepository;

// The back end's implementation of the repository contract `Repository` over `client`, which must
// outlive it. The one place that knows which class implements a contract: callers name only the
// contract, so that what they include is the contract's header.
template <typename Repository>
std::unique_ptr<Repository> makeRepository(SupabaseClient& client);

// Made for every contract below, in repository_factory.cpp.
template <>
std::unique_ptr<AuthRepository> makeRepository<AuthRepository>(SupabaseClient& client);
template <>
std::unique_ptr<BackupRepository> makeRepository<BackupRepository>(SupabaseClient& client);
template <>
std::unique_ptr<CurrentMemberRepository> makeRepository<CurrentMemberRepository>(SupabaseClient& client);
template <>
std::unique_ptr<LateFeeRepository> makeRepository<LateFeeRepository>(SupabaseClient& client);
template <>
std::unique_ptr<OtherChargeRepository> makeRepository<OtherChargeRepository>(SupabaseClient& client);
template <>
std::unique_ptr<PaymentAllocationRepository> makeRepository<PaymentAllocationRepository>(SupabaseClient& client);
template <>
std::unique_ptr<PaymentReceiptSnapshotRepository>
makeRepository<PaymentReceiptSnapshotRepository>(SupabaseClient& client);
template <>
std::unique_ptr<PaymentRepository> makeRepository<PaymentRepository>(SupabaseClient& client);
template <>
std::unique_ptr<PropertyRepository> makeRepository<PropertyRepository>(SupabaseClient& client);
template <>
std::unique_ptr<RentChargeRepository> makeRepository<RentChargeRepository>(SupabaseClient& client);
template <>
std::unique_ptr<SecurityDepositRepository> makeRepository<SecurityDepositRepository>(SupabaseClient& client);
template <>
std::unique_ptr<TenancyRepository> makeRepository<TenancyRepository>(SupabaseClient& client);
template <>
std::unique_ptr<TenancySettlementRepository> makeRepository<TenancySettlementRepository>(SupabaseClient& client);
template <>
std::unique_ptr<TenantCreditRepository> makeRepository<TenantCreditRepository>(SupabaseClient& client);
template <>
std::unique_ptr<TenantRepository> makeRepository<TenantRepository>(SupabaseClient& client);
template <>
std::unique_ptr<UnitRepository> makeRepository<UnitRepository>(SupabaseClient& client);
template <>
std::unique_ptr<UtilityChargeRepository> makeRepository<UtilityChargeRepository>(SupabaseClient& client);
template <>
std::unique_ptr<UtilityConfigRepository> makeRepository<UtilityConfigRepository>(SupabaseClient& client);
template <>
std::unique_ptr<WorkspaceRepository> makeRepository<WorkspaceRepository>(SupabaseClient& client);
