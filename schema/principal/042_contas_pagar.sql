-- Payable instalments.

-- SITUACAO 1 open, 2 paid; MOVIMENTO 25 cash, 26 bank, 27 portfolio cheques passed on, 99 several means.
CREATE TABLE c000046 (
  CODIGO                   VARCHAR(6) NOT NULL,
  CODFORNECEDOR            VARCHAR(6),
  CODCONTA                 VARCHAR(6),
  NOTAFISCAL               VARCHAR(10),
  DOCUMENTO                VARCHAR(20),
  ESPECIE                  VARCHAR(20),
  HISTORICO                VARCHAR(60),
  DATA_EMISSAO             TIMESTAMP,
  DATA_VENCIMENTO          TIMESTAMP,
  DATA_PAGAMENTO           TIMESTAMP,
  VALOR                    DOUBLE PRECISION,
  LIQUIDO                  DOUBLE PRECISION,
  DESCONTO                 DOUBLE PRECISION,
  ACRESCIMO                DOUBLE PRECISION,
  VALORPAGO                DOUBLE PRECISION,
  C                        VARCHAR(1),
  E                        VARCHAR(1),
  FILTRO                   INTEGER,
  SITUACAO                 INTEGER,
  MOVIMENTO                INTEGER,
  CODCAIXA                 VARCHAR(6),
  CODNOTA                  VARCHAR(6),
  CONSTRAINT PK_C000046 PRIMARY KEY (CODIGO)
);
CREATE INDEX IX_C000046_CODFORNECEDOR ON c000046 (CODFORNECEDOR);
CREATE INDEX IX_C000046_CODNOTA ON c000046 (CODNOTA);
