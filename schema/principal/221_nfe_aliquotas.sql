-- The rate tables the NF-e builder reads for an invoice's items.

-- Approximate tax rates per NCM (the published table, imported as it comes):
-- ALIQNAC for national goods, ALIQIMP for imported ones, all percentages.
-- NCM holds the code's digits; TABELA 0 is an NCM row, 1 a service (NBS), 2 a
-- service of the municipal list.
CREATE TABLE IBPT_ALIQUOTAS (
  NCM           VARCHAR(10) NOT NULL,
  EX            VARCHAR(3),
  TABELA        INTEGER,
  DESCRICAO     VARCHAR(500),
  ALIQNAC       DOUBLE PRECISION,
  ALIQIMP       DOUBLE PRECISION,
  ALIQESTADUAL  DOUBLE PRECISION,
  ALIQMUNICIPAL DOUBLE PRECISION
);
CREATE INDEX IX_IBPT_ALIQUOTAS_NCM ON IBPT_ALIQUOTAS (NCM);

-- Per destination state, for a sale to a final consumer of another state: the
-- interstate rate (ALIQ), the destination's internal rate (ALIQST), the
-- interstate rate of imported goods (ALIQIMPORTADO) and the poverty fund's
-- rate (FCP), all percentages.
CREATE TABLE ICM_PARTILHA (
  UF            VARCHAR(2) NOT NULL,
  ALIQ          DOUBLE PRECISION,
  ALIQST        DOUBLE PRECISION,
  ALIQIMPORTADO DOUBLE PRECISION,
  FCP           DOUBLE PRECISION,
  CONSTRAINT PK_ICM_PARTILHA PRIMARY KEY (UF)
);
