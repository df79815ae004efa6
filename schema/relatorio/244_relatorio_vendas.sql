-- The sales reports' scratch rows in the report database. CL00006 gains the
-- fourth value some receivables reports fill; COMISSAO holds one salesman's
-- commission of a run per kind ("VENDA A VISTA", "RECEBIMENTOS"), emptied at
-- the start of every run. Neither has a terminal column: the report database
-- is the workstation's own.
ALTER TABLE CL00006 ADD VALOR4 DECIMAL(15,2);

CREATE TABLE COMISSAO (
  CODVENDEDOR     VARCHAR(6),
  VENDEDOR        VARCHAR(50),
  TIPO            VARCHAR(15),
  VALOR_5         DOUBLE PRECISION,
  COMISSAO_5      INTEGER,
  VALOR_3         DOUBLE PRECISION,
  COMISSAO_3      INTEGER,
  TOTAL_COMISSAO  DOUBLE PRECISION
);
