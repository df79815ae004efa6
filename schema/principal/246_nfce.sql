-- Tables the store's point-of-sale program fills and the sales reports only
-- read: one row per consumer invoice (NFC-e; SITUACAO 2 is left out of the
-- reports), and the payment rows of a coupon (CODNOTA is the coupon number,
-- matched with a sale's NUMERO_CUPOM_FISCAL or a movement's NUMERONOTA;
-- CODFORMA is the payment form of c000014; PARCELAS its instalments).
CREATE TABLE NFCE (
  NUMERO     INTEGER,
  SERIE      VARCHAR(3),
  DATA       TIMESTAMP,
  TOTAL      DOUBLE PRECISION,
  CHAVE      VARCHAR(44),
  XML        BLOB SUB_TYPE TEXT,
  SITUACAO   INTEGER,
  TROCO      DOUBLE PRECISION,
  CODVENDA   VARCHAR(10),
  PROTOCOLO  VARCHAR(20)
);
CREATE INDEX IX_NFCE_DATA ON NFCE (DATA, NUMERO);

CREATE TABLE C000133 (
  CODNOTA   VARCHAR(10),
  CODFORMA  VARCHAR(6),
  PARCELAS  INTEGER
);
CREATE INDEX IX_C000133_CODNOTA ON C000133 (CODNOTA);
