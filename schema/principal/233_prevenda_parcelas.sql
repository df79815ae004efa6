-- Instalments of the pre-sales and quotes the store's point-of-sale program
-- records (c000074), one row per instalment; written by that program only.
-- The system reads the instalments of the point of sale's quotes by CODVENDA,
-- the header's CODIGO; the other columns follow the instalment rows of the
-- quotes (c000060) and of the sale's plan (cl00002).
CREATE TABLE c000076 (
  CODVENDA   VARCHAR(6) NOT NULL,
  PRESTACAO  INTEGER,
  VENCIMENTO TIMESTAMP,
  VALOR      DOUBLE PRECISION,
  DOCUMENTO  VARCHAR(20),
  TIPO       VARCHAR(50)
);
CREATE INDEX IX_C000076_CODVENDA ON c000076 (CODVENDA);

-- A point-of-sale quote's items are read by CODNOTA; item rows stay after
-- their pre-sale is posted, so the table only grows.
CREATE INDEX IX_C000075_CODNOTA ON c000075 (CODNOTA);

-- A client's latest sales (the purchase history's ten) are read along this
-- index instead of sorting all his sales: the walk-in code carries a large
-- share of them.
CREATE DESCENDING INDEX IX_C000048_CLIENTE_DATA ON c000048 (CODCLIENTE, DATA, CODIGO);
