-- Bookings of services per client, employee, date and time.

-- DATA_CONCLUSAO stays empty while the booking is open; once set, the booking
-- can no longer be changed nor finished again.
CREATE TABLE AGENDA (
  CODIGO         VARCHAR(6) NOT NULL,
  DATA_ABERTURA  DATE,
  HORA_ABERTURA  TIME,
  HORA_ABERTURA2 TIME,
  CODCLI         VARCHAR(6),
  CODFUNC        VARCHAR(6),
  CODSERV        VARCHAR(6),
  VALOR          DOUBLE PRECISION,
  OBS            BLOB SUB_TYPE TEXT,
  DATA_CONCLUSAO TIMESTAMP,
  CONSTRAINT PK_AGENDA PRIMARY KEY (CODIGO)
);
CREATE INDEX IX_AGENDA_DATA ON AGENDA (DATA_ABERTURA, CODFUNC);
