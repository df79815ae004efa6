-- CFOP operation codes and the NCM classification, which products, purchases and invoices refer to.

-- TIPO: 1 entry, 2 exit, 3 service, 4 export; the lookups filter on it.
CREATE TABLE c000030 (
  CFOP                 VARCHAR(5) NOT NULL,
  NATUREZA             VARCHAR(200),
  TIPO                 INTEGER,
  ICMS                 DOUBLE PRECISION,
  OBS1                 VARCHAR(80),
  OBS2                 VARCHAR(80),
  OBS3                 VARCHAR(80),
  OBS4                 VARCHAR(80),
  ST                   VARCHAR(11),
  CLASSIFICACAO_FISCAL VARCHAR(20),
  REDUCAO_ICMS         DOUBLE PRECISION,
  MARGEM_AGREGADA      DOUBLE PRECISION,
  SIMPLIFICADO         VARCHAR(50),
  ISS                  DOUBLE PRECISION,
  FILTRO               INTEGER,
  VALOR1               DOUBLE PRECISION,
  VALOR2               DOUBLE PRECISION,
  VALOR3               DOUBLE PRECISION,
  VALOR4               DOUBLE PRECISION,
  VALOR5               DOUBLE PRECISION,
  VALOR6               DOUBLE PRECISION,
  VALOR7               DOUBLE PRECISION,
  VALOR8               DOUBLE PRECISION,
  VALOR9               DOUBLE PRECISION,
  VALOR10              DOUBLE PRECISION,
  CAIXA                INTEGER,
  FATURAMENTO          INTEGER,
  CONSTRAINT PK_C000030 PRIMARY KEY (CFOP)
);
CREATE INDEX IX_C000030_NATUREZA ON c000030 COMPUTED BY (UPPER(NATUREZA));

-- Filled by the settings' import, which replaces every row; the file's codes are taken as they come.
CREATE TABLE NCM (
  NCM       VARCHAR(10),
  DESCRICAO VARCHAR(100),
  CEST      VARCHAR(7),
  UNIDADE   VARCHAR(2),
  ALIQUOTA  DOUBLE PRECISION
);
CREATE INDEX IX_NCM_NCM ON NCM (NCM);
