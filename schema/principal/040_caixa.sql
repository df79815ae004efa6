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
