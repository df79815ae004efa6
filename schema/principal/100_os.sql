-- Periodic maintenance per client and service, written by the service-order closing.

-- The next maintenance falls PERIODO days after ULTIMA_MANUTENCAO.
CREATE TABLE servicos_periodicos (
  ID                  INTEGER NOT NULL,
  CODCLIENTE          VARCHAR(6),
  CODSERVICO          VARCHAR(6),
  CODTECNICO          VARCHAR(6),
  MARCA               VARCHAR(40),
  MODELO              VARCHAR(40),
  SERIE               VARCHAR(40),
  PRIMEIRA_MANUTENCAO DATE,
  ULTIMA_MANUTENCAO   DATE,
  PERIODO             INTEGER,
  STATUS              VARCHAR(1),
  CONSTRAINT PK_SERVICOS_PERIODICOS PRIMARY KEY (ID)
);
CREATE INDEX IX_SERVICOS_PERIODICOS_CLIENTE ON servicos_periodicos (CODCLIENTE);
