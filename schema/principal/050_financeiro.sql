-- Receivable instalments.

-- CODIGO forms: sale "000123/01" (down payment "/00"), service order "000045s01",
-- manual entry "/INC", remainder of a partial payment "/RE".
-- VALOR_ATUAL is the open balance; a negative balance on an open instalment is client credit.
CREATE TABLE c000049 (
  CODIGO               VARCHAR(12) NOT NULL,
  CODVENDA             VARCHAR(10),
  CODVENDEDOR          VARCHAR(6),
  CODCAIXA             VARCHAR(6),
  CODCLIENTE           VARCHAR(6),
  DATA_EMISSAO         TIMESTAMP,
  DATA_VENCIMENTO      TIMESTAMP,
  DATA_PAGAMENTO       TIMESTAMP,
  VALOR_ORIGINAL       DOUBLE PRECISION,
  VALOR_PAGO           DOUBLE PRECISION,
  VALOR_JUROS          DOUBLE PRECISION,
  VALOR_ATUAL          DOUBLE PRECISION,
  VALOR_DESCONTO       DOUBLE PRECISION,
  DOCUMENTO            VARCHAR(20),
  TIPO                 VARCHAR(20),
  SITUACAO             INTEGER,
  FILTRO               INTEGER,
  NOSSONUMERO          VARCHAR(30),
  CODREGIAO            VARCHAR(6),
  CODCEDENTE           VARCHAR(6),
  P5                   DOUBLE PRECISION,
  P3                   DOUBLE PRECISION,
  NUMERO_CUPOM         VARCHAR(10),
  VALOR_VENDA          DOUBLE PRECISION,
  COD_VENDA_ORIGINAL   VARCHAR(10),
  VALOR_ATUAL_ANTERIOR DOUBLE PRECISION,
  EMAIL_ENVIADO        INTEGER,
  HISTORICO            VARCHAR(100),
  CONTROLE_INTERNO     VARCHAR(40),
  RETIRADO_POR         VARCHAR(20),
  CONSTRAINT PK_C000049 PRIMARY KEY (CODIGO)
);
