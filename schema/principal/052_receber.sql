-- Instalment planning and the services of a service order.

-- Instalments being planned, one set of rows per terminal (the three-digit
-- number of the workstation). PRESTACAO 0 marks a down payment; readers order
-- by it. Every planner deletes and reads only its own terminal's rows.
CREATE TABLE cl00002 (
  PRESTACAO  INTEGER,
  VENCIMENTO TIMESTAMP,
  VALOR      DOUBLE PRECISION,
  DOCUMENTO  VARCHAR(20),
  TIPO       VARCHAR(20),
  TERMINAL   VARCHAR(4)
);
CREATE INDEX IX_CL00002_TERMINAL ON cl00002 (TERMINAL, PRESTACAO);

-- Services of a service order, one row per service line. CODOS is the order's
-- code; its instalments carry it (with "s") in c000049.CODVENDA.
CREATE TABLE c000053 (
  CODOS       VARCHAR(6) NOT NULL,
  CODSERVICO  VARCHAR(6) NOT NULL,
  SERVICO     VARCHAR(50) NOT NULL,
  COMPLEMENTO VARCHAR(50),
  VALOR       DOUBLE PRECISION,
  CODTECNICO  VARCHAR(6),
  DATA        TIMESTAMP,
  CODCLIENTE  VARCHAR(6),
  QTDE        DOUBLE PRECISION,
  UNITARIO    DOUBLE PRECISION
);
CREATE INDEX IX_C000053_CODOS ON c000053 (CODOS);
