-- The item work table of the sale screens: the items of the sale each
-- workstation is putting together, told apart by TERMINAL. TIPO: 0 plain item,
-- 1 serial (CODGRADE is the c000022 row), 2 grid (CODGRADE is the c000021 row),
-- 4 plain item of a return or warranty, 7 negative quantity, 10 given back in an
-- exchange. PRODUTO is as wide as the product's own description.
CREATE TABLE CL00001 (
  ITEM          VARCHAR(3),
  CODPRODUTO    VARCHAR(6),
  PRODUTO       VARCHAR(120),
  CODBARRAS     VARCHAR(13),
  SERIAL        VARCHAR(30),
  NUMERACAO     VARCHAR(10),
  QTDE          DOUBLE PRECISION,
  UNITARIO      DOUBLE PRECISION,
  TOTAL         DOUBLE PRECISION,
  DESCONTO      DOUBLE PRECISION,
  ACRESCIMO     DOUBLE PRECISION,
  CODGRADE      VARCHAR(6),
  TIPO          INTEGER,
  ALIQUOTA      DOUBLE PRECISION,
  CST           VARCHAR(3),
  TERMINAL      VARCHAR(4),
  CODSUBGRUPO   VARCHAR(6),
  PISCOFINS     VARCHAR(1),
  SERIAL_CODINT VARCHAR(6),
  GRADE_CODINT  VARCHAR(6)
);
CREATE INDEX IX_CL00001_TERMINAL_ITEM ON CL00001 (TERMINAL, ITEM);
CREATE INDEX IX_CL00001_TERMINAL_PRODUTO ON CL00001 (TERMINAL, CODPRODUTO);
