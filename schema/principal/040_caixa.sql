-- Bank accounts and cash desks, with the general desk "000099".

-- CONTA is the number payments locate an account by; CODIGO is the record code.
-- AGENCIADIG is as wide as the column that live databases gained at start-up.
CREATE TABLE c000041 (
  CODIGO         VARCHAR(6) NOT NULL,
  CODBANCO       VARCHAR(3),
  AGENCIA        VARCHAR(10),
  AGENCIADIG     VARCHAR(20),
  NOME_AGENCIA   VARCHAR(30),
  CONTA          VARCHAR(15),
  CONTADIG       VARCHAR(30),
  TITULAR        VARCHAR(30),
  SALDO          DOUBLE PRECISION,
  FISICAJURIDICA VARCHAR(10),
  CPFCNPJ        VARCHAR(20),
  CODCEDENTE     VARCHAR(20),
  NOSSONUM       VARCHAR(30),
  INSTRUCOES1    VARCHAR(80),
  INSTRUCOES2    VARCHAR(80),
  INSTRUCOES3    VARCHAR(80),
  TIPO           INTEGER,
  LAYOUT         INTEGER,
  CONSTRAINT PK_C000041 PRIMARY KEY (CODIGO)
);

-- SITUACAO: 1 open, 2 closed, 3 not opened for the current date.
-- SENHA holds a salted hash, so it is wider than a typed password.
CREATE TABLE c000045 (
  CODIGO         VARCHAR(6) NOT NULL,
  DESCRICAO      VARCHAR(30),
  CODFUNCIONARIO VARCHAR(6),
  SENHA          VARCHAR(200),
  DATA           TIMESTAMP,
  SITUACAO       INTEGER,
  SALDO          DOUBLE PRECISION,
  SITUACAO_ATUAL VARCHAR(50),
  CONSTRAINT PK_C000045 PRIMARY KEY (CODIGO)
);

-- The general desk starts closed: the first business day begins with its opening.
-- It has no password until one is set in the desk registration.
INSERT INTO c000045 (CODIGO, DESCRICAO, DATA, SITUACAO, SALDO)
  VALUES ('000099', 'CAIXA GERAL', CURRENT_DATE, 2, 0);

-- Individual desks draw their codes from "000001" on.
INSERT INTO c000000 (CODIGO, TABELA, SEQUENCIA) VALUES ('000045', 'CAIXAS', 1);

-- Chart of accounts. CLASSIFICACAO is "1"/"2" for the roots, "1.01" for a group,
-- "1.01.001" for a sub-account; CODGRUPO names a sub-account's group.
CREATE TABLE c000035 (
  CODIGO         VARCHAR(6) NOT NULL,
  CONTA          VARCHAR(40),
  TIPO           INTEGER,
  NIVEL          INTEGER,
  CLASSIFICACAO  VARCHAR(10),
  CODGRUPO       VARCHAR(6),
  ENTRADA        DOUBLE PRECISION,
  SAIDA          DOUBLE PRECISION,
  SALDO          DOUBLE PRECISION,
  FILTRO         INTEGER,
  CONSTRAINT PK_C000035 PRIMARY KEY (CODIGO)
);
CREATE INDEX IX_C000035_CLASSIFICACAO ON c000035 (CLASSIFICACAO);
CREATE INDEX IX_C000035_CONTA ON c000035 COMPUTED BY (UPPER(CONTA));

-- The two roots every group hangs from: no screen creates or deletes them.
INSERT INTO c000035 (CODIGO, CONTA, TIPO, NIVEL, CLASSIFICACAO) VALUES ('000001', 'RECEITAS', 1, 1, '1');
INSERT INTO c000035 (CODIGO, CONTA, TIPO, NIVEL, CLASSIFICACAO) VALUES ('000002', 'DESPESAS', 2, 1, '2');
INSERT INTO c000000 (CODIGO, TABELA, SEQUENCIA) VALUES ('000035', 'PLANO DE CONTAS', 3);

-- Cash book. DATA is the posting desk's business date with no time of day;
-- VALOR is signed (exits and reversals negative), ENTRADA and SAIDA carry only
-- the cash that entered or left the drawer.
CREATE TABLE c000044 (
  CODIGO       VARCHAR(10) NOT NULL,
  CODCAIXA     VARCHAR(6),
  CODOPERADOR  VARCHAR(6),
  DATA         TIMESTAMP,
  ENTRADA      DOUBLE PRECISION DEFAULT 0,
  SAIDA        DOUBLE PRECISION DEFAULT 0,
  VALOR        DOUBLE PRECISION DEFAULT 0,
  CODCONTA     VARCHAR(6),
  MOVIMENTO    INTEGER,
  HISTORICO    VARCHAR(60),
  CODNFSAIDA   VARCHAR(10),
  SITUACAO     INTEGER DEFAULT 1,
  CONSTRAINT PK_C000044 PRIMARY KEY (CODIGO)
);
-- a day of one desk, the cash book screen's and the reports' selection
CREATE INDEX IX_C000044_DATA_OPERADOR ON c000044 (DATA, CODOPERADOR);
-- the duplicate-opening test
CREATE INDEX IX_C000044_DATA_CAIXA ON c000044 (DATA, CODCAIXA);
