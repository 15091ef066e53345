-- A workspace's rent charges are read by due date, and a read of more than one page breaks ties
-- by id, newest key first. With an index in exactly that order the rows come out of the index
-- sorted, and the largest read of the dashboard needs no sort; the index by due date alone
-- serves nothing this one does not.

create index if not exists rent_charges_workspace_due_idx
  on public.rent_charges (workspace_id, due_date, id desc);
drop index if exists public.rent_charges_workspace_idx;
