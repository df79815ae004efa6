-- Events of the free-form scheduler of the agenda.

-- Hands out event IDs; the scheduler keys its events by an integer.
CREATE GENERATOR GEN_AGENDA_PERSONALIZADA_ID;

-- RECURRENCEINFO and TASKLINKSFIELD hold the scheduler's own encoded data.
-- RESOURCEID is the employee code, or a list of codes when the event is shared.
CREATE TABLE AGENDA_PERSONALIZADA (
  ID                         INTEGER NOT NULL,
  START_AGE                  TIMESTAMP,
  FINISH                     TIMESTAMP,
  CAPTION                    VARCHAR(255),
  MESSAGEM                   BLOB SUB_TYPE TEXT,
  LOCATION                   VARCHAR(255),
  LABELCOLOR                 INTEGER,
  STATE                      INTEGER,
  OPTIONS                    INTEGER,
  EVENTTYPE                  INTEGER,
  PARENTID                   INTEGER,
  GROUPID                    INTEGER,
  RECURRENCEINDEX            INTEGER,
  RECURRENCEINFO             BLOB SUB_TYPE 0,
  REMINDERDATE               TIMESTAMP,
  REMINDERMINUTESBEFORESTART INTEGER,
  RESOURCEID                 VARCHAR(200),
  ACTUALSTART                TIMESTAMP,
  ACTUALFINISH               TIMESTAMP,
  TASKCOMPLETEFIELD          INTEGER,
  TASKINDEXFIELD             INTEGER,
  TASKLINKSFIELD             BLOB SUB_TYPE 0,
  TASKSTATUSFIELD            INTEGER,
  CONSTRAINT PK_AGENDA_PERSONALIZADA PRIMARY KEY (ID)
);
