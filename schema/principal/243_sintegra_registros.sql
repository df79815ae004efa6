-- The Sintegra file reads the period's stock movements by date (the coupon
-- items of the fiscal printers, the run's repairs): without this index every
-- run reads every movement ever made.
CREATE INDEX IX_C000032_DATA ON c000032 (DATA);
