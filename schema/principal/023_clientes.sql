-- Clients and the persons authorised to buy on a client's account.

-- Other subsystems read these columns by name. CPF holds a CNPJ for a legal
-- person, RG its state registration, APELIDO its trade name. NASCIMENTO is
-- the text "dd/mm/yyyy", or "  /  /    " when no date was given.
CREATE TABLE c000007 (
  CODIGO              VARCHAR(6) NOT NULL,
  NOME                VARCHAR(80),
  APELIDO             VARCHAR(50),
  ENDERECO            VARCHAR(80),
  BAIRRO              VARCHAR(30),
  CIDADE              VARCHAR(40),
  UF                  VARCHAR(2),
  CEP                 VARCHAR(10),
  COMPLEMENTO         VARCHAR(80),
  MORADIA             INTEGER,
  TIPO                INTEGER,
  SITUACAO            INTEGER,
  TELEFONE1           VARCHAR(20),
  TELEFONE2           VARCHAR(20),
  TELEFONE3           VARCHAR(20),
  CELULAR             VARCHAR(20),
  EMAIL               VARCHAR(50),
  RG                  VARCHAR(25),
  CPF                 VARCHAR(18),
  FILIACAO            VARCHAR(80),
  ESTADOCIVIL         VARCHAR(15),
  CONJUGE             VARCHAR(60),
  PROFISSAO           VARCHAR(30),
  EMPRESA             VARCHAR(40),
  RENDA               DOUBLE PRECISION,
  LIMITE              DOUBLE PRECISION,
  REF1                VARCHAR(50),
  REF2                VARCHAR(50),
  CODVENDEDOR         VARCHAR(6),
  DATA_CADASTRO       TIMESTAMP,
  DATA_ULTIMACOMPRA   TIMESTAMP,
  OBS1                VARCHAR(80),
  OBS2                VARCHAR(80),
  OBS3                VARCHAR(80),
  OBS4                VARCHAR(80),
  OBS5                VARCHAR(80),
  OBS6                VARCHAR(80),
  NASCIMENTO          VARCHAR(10),
  CODREGIAO           VARCHAR(6),
  CODCONVENIO         VARCHAR(6),
  CODUSUARIO          VARCHAR(6),
  NUMERO              VARCHAR(10),
  RG_ORGAO            VARCHAR(5),
  RG_ESTADO           VARCHAR(2),
  RG_EMISSAO          TIMESTAMP,
  SEXO                VARCHAR(1),
  HISTORICO           BLOB SUB_TYPE TEXT,
  PREVISAO            TIMESTAMP,
  CNAE                VARCHAR(10),
  COD_MUNICIPIO_IBGE  VARCHAR(10),
  IBGE                VARCHAR(5),
  TAMANHO_CALCA       VARCHAR(5),
  TAMANHO_BLUSA       VARCHAR(5),
  TAMANHO_SAPATO      VARCHAR(5),
  CORRESP_ENDERECO    VARCHAR(80),
  CORRESP_BAIRRO      VARCHAR(30),
  CORRESP_CIDADE      VARCHAR(40),
  CORRESP_UF          VARCHAR(2),
  CORRESP_CEP         VARCHAR(10),
  CORRESP_COMPLEMENTO VARCHAR(40),
  RG_PRODUTOR         VARCHAR(30),
  RESP1_NOME          VARCHAR(80),
  RESP1_CPF           VARCHAR(25),
  RESP1_RG            VARCHAR(25),
  RESP1_PROFISSAO     VARCHAR(50),
  RESP1_ESTADO_CIVIL  VARCHAR(30),
  RESP1_ENDERECO      VARCHAR(80),
  RESP1_BAIRRO        VARCHAR(40),
  RESP1_CIDADE        VARCHAR(40),
  RESP1_UF            VARCHAR(2),
  RESP1_CEP           VARCHAR(15),
  RESP2_NOME          VARCHAR(80),
  RESP2_CPF           VARCHAR(25),
  RESP2_RG            VARCHAR(25),
  RESP2_PROFISSAO     VARCHAR(50),
  RESP2_ESTADO_CIVIL  VARCHAR(30),
  RESP2_ENDERECO      VARCHAR(80),
  RESP2_BAIRRO        VARCHAR(40),
  RESP2_CIDADE        VARCHAR(40),
  RESP2_UF            VARCHAR(2),
  RESP2_CEP           VARCHAR(15),
  FOTO                VARCHAR(80),
  CONDPGTO            VARCHAR(100),
  TAXA_ENTREGA        DOUBLE PRECISION,
  EMAIL2              VARCHAR(200),
  CONSTRAINT PK_C000007 PRIMARY KEY (CODIGO)
);
-- The lookups search names, trade names and documents by prefix; the
-- registration checks a document for duplicates by its exact text.
CREATE INDEX IX_C000007_NOME ON c000007 COMPUTED BY (UPPER(NOME));
CREATE INDEX IX_C000007_NOME_AI ON c000007 COMPUTED BY (NOME COLLATE UNICODE_CI_AI);
CREATE INDEX IX_C000007_APELIDO_AI ON c000007 COMPUTED BY (APELIDO COLLATE UNICODE_CI_AI);
CREATE INDEX IX_C000007_CPF_DIGITOS ON c000007 COMPUTED BY (replace(replace(replace(CPF, '.', ''), '-', ''), '/', ''));
CREATE INDEX IX_C000007_CPF ON c000007 (CPF);

-- ID only keys the row for the grid that edits it; writers may leave it empty.
CREATE GENERATOR GEN_C000070_ID;

CREATE TABLE c000070 (
  CODCLIENTE VARCHAR(6),
  NOME       VARCHAR(50),
  PARENTESCO VARCHAR(20),
  TELEFONE   VARCHAR(20),
  ID         INTEGER NOT NULL,
  CONSTRAINT PK_C000070 PRIMARY KEY (ID)
);
CREATE INDEX IX_C000070_CODCLIENTE ON c000070 (CODCLIENTE);

SET TERM ^ ;
CREATE TRIGGER C000070_ID FOR c000070 ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.ID IS NULL) THEN NEW.ID = GEN_ID(GEN_C000070_ID, 1);
END^
SET TERM ; ^
