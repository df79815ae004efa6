-- An invoice imported from the outside point-of-sale system keeps that sale's
-- own reference (ticket, day and point-of-sale number, "12|2026-03-10|3"), so
-- the same sale is recognised exactly and never imported twice; the invoice's
-- CODIGO is drawn like every other.
ALTER TABLE c000061 ADD REFERENCIA_PDV VARCHAR(40);
CREATE UNIQUE INDEX IX_C000061_REFERENCIA_PDV ON c000061 (REFERENCIA_PDV);
