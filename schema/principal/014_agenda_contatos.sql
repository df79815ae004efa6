-- The contact book fed by the client and supplier registrations.

-- TIPOI: 1 client, 3 supplier. Rows are written on the auto-commit connection.
CREATE TABLE c000034 (
  CODIGO    VARCHAR(6) NOT NULL,
  TIPO      VARCHAR(20),
  CODTIPO   VARCHAR(6),
  NOME      VARCHAR(80),
  TELEFONE1 VARCHAR(25),
  TELEFONE2 VARCHAR(25),
  TELEFONE3 VARCHAR(25),
  CELULAR   VARCHAR(25),
  EMAIL     VARCHAR(80),
  FAX       VARCHAR(25),
  HOMEPAGE  VARCHAR(80),
  TIPOI     INTEGER,
  CONSTRAINT PK_C000034 PRIMARY KEY (CODIGO)
);
