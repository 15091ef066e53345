-- Indexes in exactly the order the program reads its long lists in: `workspace_id`, the list's own
-- sort key, then `id`, each nulls last, as every read asks (`order=due_date.desc.nullslast,
-- id.desc.nullslast`). A descending index column sorts nulls first unless told otherwise, and the
-- planner does not know that `id` is never null, so an index ending in plain `id desc` leaves every
-- page a sort of all the ties of its first key, and a read at a position (the start of a run of
-- pages) a sort of the whole list. These replace those indexes and the shorter ones they extend.

drop index if exists public.rent_charges_workspace_due_desc_idx;
drop index if exists public.rent_charges_workspace_idx;
create index if not exists rent_charges_workspace_read_order_idx
  on public.rent_charges (workspace_id, due_date desc nulls last, id desc nulls last);

drop index if exists public.payment_allocations_workspace_created_idx;
create index if not exists payment_allocations_workspace_read_order_idx
  on public.payment_allocations (workspace_id, created_at asc nulls last, id desc nulls last);

drop index if exists public.payments_workspace_paid_desc_idx;
drop index if exists public.payments_workspace_idx;
create index if not exists payments_workspace_read_order_idx
  on public.payments (workspace_id, paid_at desc nulls last, id desc nulls last);

drop index if exists public.late_fee_charges_workspace_idx;
create index if not exists late_fee_charges_workspace_read_order_idx
  on public.late_fee_charges (workspace_id, created_at desc nulls last, id desc nulls last);

drop index if exists public.tenants_workspace_idx;
create index if not exists tenants_workspace_read_order_idx
  on public.tenants (workspace_id, created_at desc nulls last, id desc nulls last);

drop index if exists public.tenancies_workspace_idx;
create index if not exists tenancies_workspace_read_order_idx
  on public.tenancies (workspace_id, created_at desc nulls last, id desc nulls last);

drop index if exists public.units_workspace_idx;
create index if not exists units_workspace_read_order_idx
  on public.units (workspace_id, created_at desc nulls last, id desc nulls last);

drop index if exists public.properties_workspace_idx;
create index if not exists properties_workspace_read_order_idx
  on public.properties (workspace_id, created_at desc nulls last, id desc nulls last);
