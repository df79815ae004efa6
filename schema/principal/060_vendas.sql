-- Sales and payment conditions.

-- SITUACAO: 1 active, 2 cancelled. CODCLIENTE holds a supplier code for
-- returns and warranty sales. SIT_NFE 1 once an invoice (CODNFSAIDA) was made.
-- NRVENDA repeats CODIGO (sales are also found by it); CLIENTE is the client's
-- name at the time of the sale.
CREATE TABLE c000048 (
  CODIGO                VARCHAR(10) NOT NULL,
  DATA                  TIMESTAMP,
  CODCLIENTE            VARCHAR(6),
  CODVENDEDOR           VARCHAR(6),
  CODCAIXA              VARCHAR(6),
  TOTAL                 DOUBLE PRECISION,
  SUBTOTAL              DOUBLE PRECISION,
  MEIO_DINHEIRO         DOUBLE PRECISION,
  MEIO_CHEQUEAV         DOUBLE PRECISION,
  MEIO_CHEQUEAP         DOUBLE PRECISION,
  MEIO_CARTAOCRED       DOUBLE PRECISION,
  MEIO_CARTAODEB        DOUBLE PRECISION,
  MEIO_CREDIARIO        DOUBLE PRECISION,
  MEIO_CONVENIO         DOUBLE PRECISION,
  MEIO_FINANCEIRA       DOUBLE PRECISION,
  DESCONTO              DOUBLE PRECISION,
  ACRESCIMO             DOUBLE PRECISION,
  OBS                   VARCHAR(50),
  NUMERO_CUPOM_FISCAL   VARCHAR(10),
  CUPOM_FISCAL          INTEGER,
  RETIRADO              VARCHAR(50),
  COD_FINANCEIRA        VARCHAR(10),
  COD_FINANCEIRA_LANCTO VARCHAR(10),
  SAT                   INTEGER,
  SIT_NFE               INTEGER,
  SITUACAO              INTEGER DEFAULT 1,
  P5                    DOUBLE PRECISION,
  P3                    DOUBLE PRECISION,
  CODNFSAIDA            VARCHAR(6),
  NRVENDA               VARCHAR(10),
  HORA                  VARCHAR(20),
  CLIENTE               VARCHAR(80),
  CODTRANSPORTADOR      VARCHAR(6),
  CODVEICULO            VARCHAR(6),
  FRETE_VALOR           DOUBLE PRECISION,
  FRETE_OBS             VARCHAR(100),
  FRETE_LANCAR          INTEGER,
  CONSTRAINT PK_C000048 PRIMARY KEY (CODIGO)
);
CREATE INDEX IX_C000048_CODCLIENTE ON c000048 (CODCLIENTE);
CREATE INDEX IX_C000048_DATA ON c000048 (DATA);
-- the sales of a period in the order their reports list them, without a sort
CREATE INDEX IX_C000048_DATA_CODIGO ON c000048 (DATA, CODIGO);

CREATE TABLE c000015 (
  CODIGO   VARCHAR(6) NOT NULL,
  CONDPGTO VARCHAR(30),
  PARCELAS INTEGER,
  CONSTRAINT PK_C000015 PRIMARY KEY (CODIGO)
);

-- Payment forms. TIPO: 0 Dinheiro, 1 Cheque, 2 Cartão de Crédito, 3 Cartão de
-- Débito, 4 Crédito Loja, 5 Vale Alimentação, 6 Vale Refeição, 7 Vale Presente,
-- 8 Vale Combustível, 9 Convenio, 10 Outros.
CREATE TABLE c000014 (
  CODIGO    VARCHAR(6) NOT NULL,
  FORMAPGTO VARCHAR(25),
  TIPO      INTEGER,
  CONSTRAINT PK_C000014 PRIMARY KEY (CODIGO)
);
CREATE INDEX IX_C000014_FORMAPGTO ON c000014 (FORMAPGTO);

-- A payment condition's instalment plan, one row per instalment. DIAS 0 marks
-- the down payment; TIPO is the payment form the instalment is collected by.
CREATE TABLE c000016 (
  CODIGO      VARCHAR(6) NOT NULL,
  CODCONDPGTO VARCHAR(6),
  NUMERO      INTEGER,
  DIAS        INTEGER,
  PERCENTUAL  DOUBLE PRECISION,
  JUROS       DOUBLE PRECISION,
  TIPO        VARCHAR(50),
  CONSTRAINT PK_C000016 PRIMARY KEY (CODIGO)
);
CREATE INDEX IX_C000016_CODCONDPGTO ON c000016 (CODCONDPGTO, NUMERO);
