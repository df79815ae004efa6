-- Bank entries, the payables' planning rows and the cheque portfolio.

-- One row per bank entry; VALOR is signed (credits positive, debits negative)
-- and an account's balance over any period is the sum of its rows.
CREATE TABLE c000042 (
  CODIGO           VARCHAR(6) NOT NULL,
  CODCONTACORRENTE VARCHAR(6),
  DATA             TIMESTAMP,
  DOCUMENTO        VARCHAR(15),
  HISTORICO        VARCHAR(50),
  TIPO             VARCHAR(1),
  VALOR            DOUBLE PRECISION,
  CODCONTA         VARCHAR(6),
  CONSTRAINT PK_C000042 PRIMARY KEY (CODIGO)
);
CREATE INDEX IX_C000042_CONTA_DATA ON c000042 (CODCONTACORRENTE, DATA);

-- Instalments being planned, kept apart per workstation (TERMINAL) so that two
-- workstations planning at once never touch each other's rows.
CREATE TABLE c000047 (
  TERMINAL   VARCHAR(3) DEFAULT '' NOT NULL,
  ORDEM      INTEGER,
  VENCIMENTO TIMESTAMP,
  DOCUMENTO  VARCHAR(20),
  ESPECIE    VARCHAR(20),
  HISTORICO  VARCHAR(60),
  VALOR      DOUBLE PRECISION,
  C          VARCHAR(1),
  E          VARCHAR(1)
);
CREATE INDEX IX_C000047_TERMINAL ON c000047 (TERMINAL);

-- Cheques received. SITUACAO: 1 active, 2 and 3 deposited, 4 discounted, 5 and 6
-- returned, 7 passed on, 8 stopped, 9 other. CODCONTAS_PAGAR is "1" on the
-- cheques a payment of payables passed on.
CREATE TABLE c000040 (
  CODIGO            VARCHAR(6) NOT NULL,
  EMISSAO           TIMESTAMP,
  VENCIMENTO        TIMESTAMP,
  DATA_DEPOSITO1    TIMESTAMP,
  DATA_DEPOSITO2    TIMESTAMP,
  DATA_DEVOLUCAO1   TIMESTAMP,
  DATA_DEVOLUCAO2   TIMESTAMP,
  SITUACAO          INTEGER,
  CODCLIENTE        VARCHAR(6),
  TITULAR           VARCHAR(80),
  CODBANCO          VARCHAR(6),
  AGENCIA           VARCHAR(8),
  CONTA             VARCHAR(15),
  DATA_CONTA        TIMESTAMP,
  NUMERO            VARCHAR(15),
  VALOR             DOUBLE PRECISION,
  DESCONTO          DOUBLE PRECISION,
  LIQUIDO           DOUBLE PRECISION,
  CODVENDA          VARCHAR(6),
  OBS1              VARCHAR(80),
  OBS2              VARCHAR(80),
  CODCONTAS_PAGAR   VARCHAR(6),
  DESTINO           VARCHAR(50),
  DATA_BAIXA        TIMESTAMP,
  CODCONTA_CORRENTE VARCHAR(6),
  CODCONTA          VARCHAR(20),
  CONSTRAINT PK_C000040 PRIMARY KEY (CODIGO)
);
CREATE INDEX IX_C000040_VENCIMENTO ON c000040 (VENCIMENTO);
CREATE INDEX IX_C000040_CODCLIENTE ON c000040 (CODCLIENTE);
CREATE INDEX IX_C000040_SITUACAO ON c000040 (SITUACAO);

-- The payables manager lists by state and due date.
CREATE INDEX IX_C000046_SITUACAO_VENC ON c000046 (SITUACAO, DATA_VENCIMENTO);

-- The bank lookups search the name ignoring case and accents.
CREATE INDEX IX_C000013_BANCO_AI ON c000013 COMPUTED BY (BANCO COLLATE UNICODE_CI_AI);
