-- Banks, card administrators and finance companies.

-- NUMERO is typed by the user (bank accounts keep it as their CODBANCO); no
-- counter draws it. RESSARCIMENTO: 1 on day PRAZO of the month, 2 PRAZO days
-- after the sale.
CREATE TABLE c000013 (
  NUMERO           VARCHAR(6) NOT NULL,
  BANCO            VARCHAR(50),
  LOGO             BLOB SUB_TYPE 0,
  FINANCEIRA       INTEGER,
  CARTAO_CREDITO   INTEGER,
  RESSARCIMENTO    INTEGER,
  PRAZO            INTEGER,
  COMISSAO_DEBITO  DOUBLE PRECISION,
  REC_DEBITO       INTEGER,
  COMISSAO_CREDITO DOUBLE PRECISION,
  REC_CREDITO      INTEGER,
  CONSTRAINT PK_C000013 PRIMARY KEY (NUMERO)
);
