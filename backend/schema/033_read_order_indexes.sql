-- Long lists are read a page at a time, each page starting after the last row of the one before
-- (`due_date <= x` and the rows after x's ties). With an index in exactly the order of the read,
-- the page starts where the last one ended and stops after its rows, so reading a list costs its
-- length, not the square of it. The orders are those the program reads these lists in: its own
-- sort keys, nulls last, then the id, newest first.

create index if not exists rent_charges_workspace_due_desc_idx
  on public.rent_charges (workspace_id, due_date desc nulls last, id desc);

create index if not exists payment_allocations_workspace_created_idx
  on public.payment_allocations (workspace_id, created_at, id desc);

create index if not exists payments_workspace_paid_desc_idx
  on public.payments (workspace_id, paid_at desc nulls last, id desc);
