-- Batches a quote consumed when it became a sale (or an invoice with its sale):
-- one row per item of a batch-controlled product. LOTE is as wide as the batch
-- codes of the batch stock c000131. QTDE holds the item quantity rounded to a
-- whole number, halves to even; the batch stock itself moves by the exact
-- quantity. CODNOTA is the invoice number on the invoice path, else empty.
CREATE TABLE c000130 (
  CODIGO       VARCHAR(6) NOT NULL,
  CODPRODUTO   VARCHAR(6),
  LOTE         VARCHAR(30),
  CODORCAMENTO VARCHAR(6),
  QTDE         DOUBLE PRECISION,
  CODNOTA      VARCHAR(6),
  CODVENDA     VARCHAR(6),
  CONSTRAINT PK_C000130 PRIMARY KEY (CODIGO)
);
CREATE INDEX IX_C000130_CODVENDA ON c000130 (CODVENDA);
