-- The fingerprint of the start's structure checks (columns added or widened,
-- indexes and keys, the Simples Nacional codes) last found complete in this
-- database, in its one row: a start whose lists give the same fingerprint
-- skips them.
CREATE TABLE ESTRUTURA_CONFERIDA (
  ID         SMALLINT NOT NULL,
  IMPRESSAO  VARCHAR(40),
  CONSTRAINT PK_ESTRUTURA_CONFERIDA PRIMARY KEY (ID)
);
