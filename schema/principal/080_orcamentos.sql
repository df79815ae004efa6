-- Quotes and their items.

-- A quote is open while CODVENDA and CODNF are both empty; it became a sale
-- once CODVENDA holds a code, and was invoiced once CODNF holds a number.
-- CODCLIENTE "S/CLIE" is a walk-in client. GERA_NF is 0 when the quote is
-- created; the sale screen's import lists only quotes with GERA_NF 0.
CREATE TABLE c000056 (
  CODIGO           VARCHAR(6) NOT NULL,
  DATA             TIMESTAMP,
  CODCLIENTE       VARCHAR(6),
  CODVENDEDOR      VARCHAR(6),
  SUBTOTAL         DOUBLE PRECISION,
  DESCONTO         DOUBLE PRECISION,
  ACRESCIMO        DOUBLE PRECISION,
  TOTAL            DOUBLE PRECISION,
  OBS1             VARCHAR(80),
  OBS2             VARCHAR(80),
  OBS3             VARCHAR(80),
  OBS4             VARCHAR(80),
  CODNF            VARCHAR(6),
  CODVENDA         VARCHAR(6),
  GERA_NF          INTEGER DEFAULT 0,
  QTDE_MESES       INTEGER,
  CONDPAGTOCLIENTE VARCHAR(100),
  PEND_ENTRADA     INTEGER,
  PEND_CHEQUE      INTEGER,
  PEND_CARTAO      INTEGER,
  CONSTRAINT PK_C000056 PRIMARY KEY (CODIGO)
);
CREATE INDEX IX_C000056_CODCLIENTE ON c000056 (CODCLIENTE);

-- One row per item line, in the order of entry (ITEM "001", …). TIPO: 0
-- ordinary item, 1 serial (CODGRADE is the c000022 row), 2 grid (CODGRADE is
-- the c000021 row, SERIAL its numbering), 4 ordinary item outside sale mode,
-- 7 negative quantity (a return). UNIDADE "OS" marks a service. PRODUTO is as
-- wide as the product's name it copies.
CREATE TABLE c000057 (
  CODORCAMENTO  VARCHAR(6),
  ITEM          VARCHAR(3),
  CODPRODUTO    VARCHAR(13),
  CODBARRA      VARCHAR(13),
  PRODUTO       VARCHAR(120),
  UNIDADE       VARCHAR(5),
  NUMERACAO     VARCHAR(10),
  QTDE          DOUBLE PRECISION,
  UNITARIO      DOUBLE PRECISION,
  DESCONTO      DOUBLE PRECISION,
  ACRESCIMO     DOUBLE PRECISION,
  TOTAL         DOUBLE PRECISION,
  CST           VARCHAR(10),
  ALIQUOTA      DOUBLE PRECISION,
  ICMS          VARCHAR(10),
  CFOP          VARCHAR(10),
  LOTE          VARCHAR(30),
  NCM           VARCHAR(20),
  IND           INTEGER,
  SERIAL_CODINT VARCHAR(6),
  GRADE_CODINT  VARCHAR(6),
  SERIAL        VARCHAR(30),
  CODGRADE      VARCHAR(6),
  TIPO          INTEGER,
  TERMINAL      VARCHAR(4),
  CODSUBGRUPO   VARCHAR(6),
  PISCOFINS     VARCHAR(1)
);
CREATE INDEX IX_C000057_CODORCAMENTO ON c000057 (CODORCAMENTO, ITEM);

-- One row per instalment of a quote's plan, numbered from 1. VALOR keeps the
-- plan's share unrounded (to the ten-thousandth): the save accepts a plan
-- within 0.01 of the quote's total. TIPO is a payment form's name, as wide
-- as the condition lines' TIPO it is copied from.
CREATE TABLE c000060 (
  CODORCAMENTO VARCHAR(6) NOT NULL,
  PRESTACAO    INTEGER NOT NULL,
  VALOR        DOUBLE PRECISION,
  DOCUMENTO    VARCHAR(20),
  TIPO         VARCHAR(50),
  VENCIMENTO   TIMESTAMP,
  CONSTRAINT PK_C000060 PRIMARY KEY (CODORCAMENTO, PRESTACAO)
);
