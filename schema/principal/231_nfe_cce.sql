-- Correction letters the tax authority registered for an output invoice's NF-e, one row per letter.
-- CODIGO is drawn on the counter "777777"; IDEMITENTE is the store (c000004.CODIGO) that issued the note;
-- CODNOTA the invoice's NUMERO (not its CODIGO); NUMCCE the letter's sequence for the note, from 1; DATA the
-- registration time the authority returned; XMLCCE the processed event (request and registration) as kept for
-- printing; IDSTATUS and STATUS the registration's code and text; AMBIENTE "1" production, "2" homologation.
CREATE TABLE NFE_CCE (
  CODIGO     VARCHAR(10) NOT NULL,
  IDEMITENTE VARCHAR(6),
  CODNOTA    VARCHAR(6),
  NUMCCE     INTEGER,
  CHAVE      VARCHAR(44),
  DATA       TIMESTAMP,
  DESCRICAO  VARCHAR(1000),
  PROTOCOLO  VARCHAR(20),
  RECIBO     VARCHAR(20),
  XMLCCE     BLOB SUB_TYPE TEXT,
  IDSTATUS   INTEGER,
  STATUS     VARCHAR(255),
  AMBIENTE   VARCHAR(1),
  CONSTRAINT PK_NFE_CCE PRIMARY KEY (CODIGO)
);
-- The next letter's sequence is read by the note's key, and by its number where an older row lacks the key.
CREATE INDEX IX_NFE_CCE_CHAVE ON NFE_CCE (CHAVE);
CREATE INDEX IX_NFE_CCE_CODNOTA ON NFE_CCE (CODNOTA);
