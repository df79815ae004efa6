-- Employees, suppliers and carriers.

-- SENHA is the point-of-sale password in its scrambled form, which the
-- point-of-sale program reads as it is.
CREATE TABLE c000008 (
  CODIGO        VARCHAR(6) NOT NULL,
  NOME          VARCHAR(80),
  SITUACAO      INTEGER,
  FUNCAO        VARCHAR(30),
  F_VENDEDOR    INTEGER,
  F_TECNICO     INTEGER,
  F_CAIXA       INTEGER,
  DATA_ADMISSAO TIMESTAMP,
  DATA_DEMISSAO TIMESTAMP,
  NASCIMENTO    TIMESTAMP,
  ENDERECO      VARCHAR(80),
  NUMERO        VARCHAR(10),
  BAIRRO        VARCHAR(30),
  CIDADE        VARCHAR(40),
  UF            VARCHAR(2),
  CEP           VARCHAR(10),
  TELEFONE      VARCHAR(20),
  CELULAR       VARCHAR(20),
  EMAIL         VARCHAR(50),
  CPF           VARCHAR(15),
  RG            VARCHAR(25),
  CTPS          VARCHAR(25),
  SALARIO       DOUBLE PRECISION,
  COMISSAO      DOUBLE PRECISION,
  OBS1          VARCHAR(80),
  OBS2          VARCHAR(80),
  OBS3          VARCHAR(80),
  LOGIN_PDV     VARCHAR(20),
  SENHA         VARCHAR(120),
  CONSTRAINT PK_C000008 PRIMARY KEY (CODIGO)
);
CREATE INDEX IX_C000008_NOME_AI ON c000008 COMPUTED BY (NOME COLLATE UNICODE_CI_AI);
CREATE INDEX IX_C000008_CPF_DIGITOS ON c000008 COMPUTED BY (replace(replace(replace(CPF, '.', ''), '-', ''), '/', ''));

-- CNPJ holds the CPF for the kinds other than 2 (legal person).
CREATE TABLE c000009 (
  CODIGO              VARCHAR(6) NOT NULL,
  NOME                VARCHAR(100),
  FANTASIA            VARCHAR(100),
  TIPO                INTEGER,
  CNPJ                VARCHAR(25),
  IE                  VARCHAR(25),
  IM                  VARCHAR(25),
  CNAE                VARCHAR(10),
  ENDERECO            VARCHAR(80),
  NUMERO              VARCHAR(10),
  COMPLEMENTO         VARCHAR(40),
  BAIRRO              VARCHAR(30),
  CIDADE              VARCHAR(40),
  UF                  VARCHAR(2),
  CEP                 VARCHAR(10),
  COD_MUNICIPIO_IBGE  VARCHAR(10),
  IBGE                VARCHAR(5),
  TELEFONE1           VARCHAR(20),
  TELEFONE2           VARCHAR(20),
  FAX                 VARCHAR(20),
  CONTATO1            VARCHAR(40),
  CONTATO2            VARCHAR(40),
  CELULAR1            VARCHAR(20),
  CELULAR2            VARCHAR(20),
  EMAIL               VARCHAR(80),
  EMAIL2              VARCHAR(80),
  HOMEPAGE            VARCHAR(80),
  BANCO               VARCHAR(30),
  AGENCIA             VARCHAR(15),
  CONTA               VARCHAR(20),
  OBS1                VARCHAR(80),
  OBS2                VARCHAR(80),
  OBS3                VARCHAR(80),
  DATA                TIMESTAMP,
  ASSISTENCIA_TECNICA INTEGER,
  REP_NOME            VARCHAR(80),
  REP_ENDERECO        VARCHAR(60),
  REP_BAIRRO          VARCHAR(40),
  REP_COMPLEMENTO     VARCHAR(50),
  REP_CIDADE          VARCHAR(40),
  REP_UF              VARCHAR(2),
  REP_CEP             VARCHAR(15),
  REP_TELEFONE        VARCHAR(20),
  REP_TELEFONE1       VARCHAR(20),
  REP_TELEFONE2       VARCHAR(20),
  REP_TELEFONE3       VARCHAR(20),
  REP_FAX             VARCHAR(20),
  REP_CNPJ            VARCHAR(25),
  REP_IE              VARCHAR(25),
  REP_HOME_PAGE       VARCHAR(100),
  REP_EMAIL           VARCHAR(100),
  CONSTRAINT PK_C000009 PRIMARY KEY (CODIGO)
);
CREATE INDEX IX_C000009_NOME_AI ON c000009 COMPUTED BY (NOME COLLATE UNICODE_CI_AI);
CREATE INDEX IX_C000009_FANTASIA_AI ON c000009 COMPUTED BY (FANTASIA COLLATE UNICODE_CI_AI);
CREATE INDEX IX_C000009_CNPJ_DIGITOS ON c000009 COMPUTED BY (replace(replace(replace(CNPJ, '.', ''), '-', ''), '/', ''));

-- CODIGO is six digits in a column of ten.
CREATE TABLE c000010 (
  CODIGO             VARCHAR(10) NOT NULL,
  TIPO               INTEGER,
  NOME               VARCHAR(80),
  CPF                VARCHAR(25),
  RG                 VARCHAR(25),
  ENDERECO           VARCHAR(80),
  NUMERO             VARCHAR(10),
  BAIRRO             VARCHAR(30),
  CIDADE             VARCHAR(40),
  UF                 VARCHAR(2),
  CEP                VARCHAR(10),
  COD_MUNICIPIO_IBGE VARCHAR(10),
  IBGE               VARCHAR(5),
  TELEFONE           VARCHAR(20),
  CELULAR            VARCHAR(20),
  PLACA              VARCHAR(10),
  UFPLACA            VARCHAR(2),
  ANTT               VARCHAR(10),
  OBS1               VARCHAR(80),
  OBS2               VARCHAR(80),
  OBS3               VARCHAR(80),
  DATA               TIMESTAMP,
  CONSTRAINT PK_C000010 PRIMARY KEY (CODIGO)
);
CREATE INDEX IX_C000010_NOME_AI ON c000010 COMPUTED BY (NOME COLLATE UNICODE_CI_AI);

-- Entry documents of earlier systems; rows come from outside the program,
-- which only reads them.
CREATE TABLE c000031 (
  CODFORNECEDOR VARCHAR(6),
  NUMERO        VARCHAR(10),
  DATA          TIMESTAMP,
  TOTAL_NOTA    DOUBLE PRECISION
);
CREATE INDEX IX_C000031_CODFORNECEDOR ON c000031 (CODFORNECEDOR);
