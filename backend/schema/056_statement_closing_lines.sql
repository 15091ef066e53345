-- The statement's closing lines say what the settlement did, each part apart, as the settled page
-- says it: what the tenant still owes, the deposit refund paid out to the tenant, and the credit
-- issued, which Tenant Credits refunds later. Before, one net line said "Refund due to tenant" for a
-- settlement that refunded nothing and issued a credit, and it netted what the tenant owes against
-- a refund or a credit.
--
-- The parts come from the booked settlement and add up to its net position, as the lines above them
-- do: owed positive, what goes back to the tenant negative; a settlement with none of them reads
-- "Fully settled — nothing owed either way". The lines above them are the stored ones, as
-- before (the stored net line stays in the table; the statement shows the parts in its place).

create or replace function public.get_settlement_statement_lines(p_workspace_id uuid, p_settlement_id uuid)
returns table (category text, description text, amount_minor_units bigint)
language plpgsql stable security definer
set search_path = public
as $$
declare
  s public.tenancy_settlements;
  owed bigint;
begin
  perform public.assert_workspace_member(p_workspace_id);
  select * into s from public.tenancy_settlements t where t.id = p_settlement_id and t.workspace_id = p_workspace_id;
  if not found then
    raise exception 'settlement % not found', p_settlement_id;
  end if;
  return query
    select l.category, l.description, l.amount_minor_units
    from public.tenancy_settlement_charges l
    where l.settlement_id = p_settlement_id and l.category <> 'Net Position'
    order by l.line_order, l.created_at, l.id;

  owed := s.net_position_minor_units + s.deposit_refunded_minor_units + s.tenant_credit_issued_minor_units;
  return query
    select 'Net Position'::text, p.description, p.amount
    from (values (1, 'Tenant owes', owed),
                 (2, 'Refund to tenant', -s.deposit_refunded_minor_units),
                 (3, 'Issued as a tenant credit — refund it from Tenant Credits', -s.tenant_credit_issued_minor_units))
         as p(ord, description, amount)
    where p.amount <> 0
    order by p.ord;
  if owed = 0 and s.deposit_refunded_minor_units = 0 and s.tenant_credit_issued_minor_units = 0 then
    return query select 'Net Position'::text, 'Fully settled — nothing owed either way'::text, 0::bigint;
  end if;
end
$$;

revoke all on function public.get_settlement_statement_lines(uuid, uuid) from public, anon;
grant execute on function public.get_settlement_statement_lines(uuid, uuid) to authenticated;
